#pragma once
#include <algorithm>
#include <vector>

// The middle of the timings: one slow run of a shared machine does not move it.
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
