/*
 * Runs RunPcxfer as the terminal program named PCXFER.
 */
#include "pcxfer/pcxfer.h"
#include "platform/term/run_program.h"

int main() {
    return plat::term::RunProgram("PCXFER", pcxfer::RunPcxfer);
}
