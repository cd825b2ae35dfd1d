/*
 * Starts LADTOOLS by handing RunLadtools to the terminal program runner.
 */
#include "ladtools/ladtools.h"
#include "platform/term/run_program.h"

int main() {
    return plat::term::RunProgram("LADTOOLS", ladtools::RunLadtools);
}
