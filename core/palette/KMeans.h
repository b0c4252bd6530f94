#pragma once
// Weighted k-means in Oklab over a picture's distinct colours: k-means++
// seeds, and Lloyd's refinement with bounds that skip the colours that
// cannot have changed cluster.
#include <cstdint>
#include <limits>
#include <vector>

#include "DistinctColours.h"

struct Clustering {
    std::vector<double> centres;  // 3 a cluster
    std::vector<std::uint8_t> cluster;
    double cost = std::numeric_limits<double>::infinity();
    int rounds = 0;
};

// k-means++: each next centre a colour drawn with probability its pixels
// times its squared distance to the nearest centre so far; greedy, the best
// of 2 + ln k so drawn (the one that leaves the least cost). The same for
// the same seed on every machine.
std::vector<double> Seeds(const DistinctColours& d, int k, std::uint64_t seed, bool greedy);

// The weighted sum of squared distances to the centres.
double Cost(const DistinctColours& d, const std::vector<std::uint8_t>& cluster, const std::vector<double>& centres);

// Refined from the centres until no colour changes cluster.
Clustering Refine(const DistinctColours& d, std::vector<double> centres);

// The colours in bins of their values' top bits, each bin one colour at its
// colours' mean, weighted by all their pixels.
DistinctColours Summary(const DistinctColours& d, int bits);
