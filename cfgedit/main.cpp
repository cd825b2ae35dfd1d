/*
 * Hands the configuration editor to the terminal platform's RunProgram and returns its result as
 * the exit code.
 */
#include "cfgedit/cfgedit.h"
#include "platform/term/run_program.h"

int main() {
    return plat::term::RunProgram("CFGEDIT", cfgedit::RunCfgedit);
}
