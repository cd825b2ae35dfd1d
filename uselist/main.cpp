/*
 * Runs RunUselist on the terminal platform and returns its result.
 */
#include "platform/term/run_program.h"
#include "uselist/uselist.h"

int main() {
    return plat::term::RunProgram("USELIST", uselist::RunUselist);
}
