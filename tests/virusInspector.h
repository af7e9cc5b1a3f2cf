#pragma once

#include <vector>

#include "virus.h"

// What no public call of a virus shows (a friend of Virus).
class VirusInspector {
public:
    explicit VirusInspector(const Virus* virus) : v(virus) {}

    // The files it made that a full disk took out again; they still count among its files.
    const std::vector<File*>& strayFiles() const { return v->strayFiles; }

private:
    const Virus* v;
};
