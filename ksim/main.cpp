/*
 * Hands the command line to RunKsim, whose result becomes the exit status.
 */
#include "ksim/ksim.h"

int main(int argc, char **argv) {
    return ksim::RunKsim(argc, argv);
}
