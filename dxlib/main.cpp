/*
 * Starts RunDxlib through RunProgram and returns its result as exit status.
 */
#include "dxlib/dxlib.h"
#include "platform/term/run_program.h"

int main() {
    return plat::term::RunProgram("DXLIB", dxlib::RunDxlib);
}
