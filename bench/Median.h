#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

// The middle of the timings: one slow run of a shared machine does not move it.
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// How long f takes, in milliseconds.
template <class F>
double Ms(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
