/*
 * Runs the editor through the terminal runner and returns its result.
 */
#include "ladedit/ladedit.h"
#include "platform/term/run_program.h"

int main() {
    return plat::term::RunProgram("LADEDIT", ladedit::RunLadedit);
}
