// The command tvr: the user picks two chainage labels; their numbers' difference (the
// magnitude of first minus second, with as many decimals as the more precise label) is put on
// a copy of the FIRST label, which the user drags into place and which is then appended to
// the drawing.
//
// Every failure ends the run after at most one message on the command line, each beginning
// with a carriage return and a line feed and followed by none. Nothing is kept between runs
// and no exception leaves the command.
#pragma once

namespace tvr {

void runChainageDifference();

}  // namespace tvr
