/*
 * Starts the TABED program by handing its entry function to the terminal runner.
 */
#include "platform/term/run_program.h"
#include "tabed/tabed.h"

int main() {
    return plat::term::RunProgram("TABED", tabed::RunTabed);
}
