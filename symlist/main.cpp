/*
 * Hands RunSymlist to the terminal platform's runner under its program name.
 */
#include "platform/term/run_program.h"
#include "symlist/symlist.h"

int main() {
    return plat::term::RunProgram("SYMLIST", symlist::RunSymlist);
}
