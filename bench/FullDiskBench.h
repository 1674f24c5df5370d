#pragma once

#include <string>

// The program headless at line rate with its history on a file system that
// is full for `seconds`: its CPU use and memory while records wait, then
// what the history holds once space returns. Needs the right to mount (root);
// without it, says that it was skipped and why.
void measureFullDisk(const std::string& program, int seconds);
