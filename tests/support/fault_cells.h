// The cells of a fault matrix: one run of an operation with one fault armed
// at its n-th exchange.  Which n a cell takes (every one, or a sample), and
// running the cells of one test side by side in child processes: a cell
// spends its time waiting for the line and for time-outs, not on the CPU.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// KELDRIN_FAULT_MATRIX=full: every exchange of every cell.
bool FullFaultMatrix();

// The exchanges a cell of (operation, fault) meets in an operation of
// `exchanges` exchanges: all of them in the full matrix; otherwise one, the
// first, the middle, the last or a seeded pick, turn about by the two
// indices, so that every operation and every fault kind meets all four.
std::vector<long> CellExchanges(int operation, int fault, long exchanges);

// How many cells run at once: KELDRIN_FAULT_CELLS, else 12.
int CellWidth();

// Runs body(i) for every i < names.size(), each in a child process of its
// own, at most `width` at a time.  A child's failures are failures of the
// running test, at their own file and line, headed by names[i]; a child that
// crashes or ends otherwise fails the test too.  Returns, for each cell,
// whether it held (no failure).  The test must not hold a child process
// (KSIM) or a scratch directory the cells would share; the children end with
// _exit, so what the parent owns is left to the parent.
std::vector<bool> RunCellsInChildren(const std::vector<std::string> &names, int width,
                                     const std::function<void(std::size_t)> &body);

} // namespace testsupport
