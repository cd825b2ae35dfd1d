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

// How many cells run at once: KELDRIN_FAULT_CELLS, else 24 (48 in the full
// matrix).  A cell waits on the line nearly all the time, so many at once
// cost little CPU.
int CellWidth();

struct CellRun {
    bool held = false;  // no failure, and the process ended as it should
    std::string result; // what the body returned
};

// Runs body(i) for every i < names.size(), each in a child process of its
// own, at most `width` at a time.  A child's failures are failures of the
// running test, at their own file and line, headed by names[i]; a child that
// crashes or ends otherwise fails the test too.  What a body returns comes
// back to the parent (Pack several fields into it).  The test must not hold
// a child process (KSIM) or a scratch directory the cells would share; the
// children end with _exit, so what the parent owns is left to the parent.
std::vector<CellRun> RunInChildren(const std::vector<std::string> &names, int width,
                                   const std::function<std::string(std::size_t)> &body);

// Fields in one string and back: each as its length and its bytes.
std::string Pack(const std::vector<std::string> &fields);
std::vector<std::string> Unpack(const std::string &packed);

// A whole matrix, operations x fault kinds.  First the clean run of every
// operation, side by side: clean(op) returns Pack()ed fields, the first of
// them its exchange count N.  Then every cell (operation, fault, n) for the
// exchanges CellExchanges chooses, side by side: cell(op, its clean fields,
// fault, n).  Prints one line per operation and fault kind: "fault matrix:
// <operation> <fault> cells <run> held <held> (exchanges <N>)".
void RunFaultMatrix(const std::vector<std::string> &operations,
                    const std::vector<std::string> &faults,
                    const std::function<std::string(std::size_t)> &clean,
                    const std::function<void(std::size_t, const std::vector<std::string> &,
                                             const std::string &, long)> &cell);

} // namespace testsupport
