/*
 * Hands RunMsgedit to the terminal runner and returns its exit code.
 */
#include "msgedit/msgedit.h"
#include "platform/term/run_program.h"

int main() {
    return plat::term::RunProgram("MSGEDIT", msgedit::RunMsgedit);
}
