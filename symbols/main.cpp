/*
 * Runs symbols::RunSymbols under the terminal runner and returns its result as exit code.
 */
#include "platform/term/run_program.h"
#include "symbols/symbols.h"

int main() {
    return plat::term::RunProgram("SYMBOLS", symbols::RunSymbols);
}
