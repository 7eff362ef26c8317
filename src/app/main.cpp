// SPDX-License-Identifier: GPL-3.0-or-later
#include "Program.h"

// Hands the command line to qx::runApplication and returns its exit code.
int main(int argc, char **argv) { return qx::runApplication(argc, argv); }
