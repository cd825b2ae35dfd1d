/*
 * Starts RunKeldrin through RunProgram and returns its result as exit status.
 */
#include "keldrin/keldrin.h"
#include "platform/term/run_program.h"

int main() {
    return plat::term::RunProgram("KELDRIN", keldrin::RunKeldrin);
}
