// SYMLIST: the map of a mnemonic file on the screen.  It shows which
// references and networks carry a mnemonic or a comment, as a line of "x"
// (used) and "o" (free) marks for every 50 entries, and then the first
// comment line of every network.  A line-mode program: it asks for the file
// itself and simply ends when done.
#pragma once

namespace plat {
struct Platform;
}

namespace symlist {

void RunSymlist(plat::Platform &p);

} // namespace symlist
