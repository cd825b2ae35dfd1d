/*
 * Runs RunVkt8 through the terminal platform and returns RunProgram's result.
 */
#include "platform/term/run_program.h"
#include "vkt8/vkt8.h"

int main() {
    return plat::term::RunProgram("VKT8", vkt8::RunVkt8);
}
