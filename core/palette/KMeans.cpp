#include "KMeans.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>

#include "HugePageBuffer.h"
#include "Threads.h"

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// A guard only: a colour changes cluster only when strictly nearer, so the
// cost falls with every change and the refinement ends long before.
constexpr int MaxRounds = 100000;

double Distance(const float* p, const double* c) {
    const double d0 = p[0] - c[0], d1 = p[1] - c[1], d2 = p[2] - c[2];
    return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

double DistanceSquared3(const double* p, const double* c) {
    const double d0 = p[0] - c[0], d1 = p[1] - c[1], d2 = p[2] - c[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

double DistanceSquared(const float* p, const double* c) {
    const double d0 = p[0] - c[0], d1 = p[1] - c[1], d2 = p[2] - c[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// A uniform number in [0, 1) from the generator's bits, the same on every
// library (the standard distributions are not).
double Uniform(std::mt19937_64& random) { return double(random() >> 11) * 0x1.0p-53; }

// The index whose running weight first passes target.
std::size_t Pick(const std::vector<double>& weights, double target) {
    double running = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        if (running > target && weights[i] > 0)
            return i;
    }
    // Rounding left the target at the very end: the last colour with weight.
    for (std::size_t i = weights.size(); i-- > 0;)
        if (weights[i] > 0)
            return i;
    return 0;
}


}  // namespace

// k-means++: each next centre a colour drawn with probability its pixels
// times its squared distance to the nearest centre so far; greedy, the best
// of a few so drawn, the one that leaves the least such cost.
std::vector<double> Seeds(const DistinctColours& d, int k, std::uint64_t seed, bool greedy) {
    const std::size_t n = d.size();
    std::mt19937_64 random(seed);
    std::vector<double> weights(n), nearest(n, Infinity), trial(n), best(n);
    for (std::size_t i = 0; i < n; ++i)
        weights[i] = d.pixels[i];
    const int trials = greedy ? 2 + int(std::log(double(k))) : 1;
    std::vector<double> centres;
    double total = double(d.total);
    for (int j = 0; j < k; ++j) {
        std::size_t chosen = 0;
        double least = Infinity;
        for (int t = 0; t < (j == 0 ? 1 : trials); ++t) {
            const std::size_t candidate = Pick(weights, Uniform(random) * total);
            const float* p = &d.oklab[3 * candidate];
            const double c[3] = {double(p[0]), double(p[1]), double(p[2])};
            double left = 0;
            for (std::size_t i = 0; i < n; ++i) {
                trial[i] = std::min(nearest[i], DistanceSquared(&d.oklab[3 * i], c));
                left += d.pixels[i] * trial[i];
            }
            if (left < least) {
                least = left;
                chosen = candidate;
                best.swap(trial);
            }
        }
        const float* p = &d.oklab[3 * chosen];
        centres.insert(centres.end(), {double(p[0]), double(p[1]), double(p[2])});
        nearest.swap(best);
        total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            weights[i] = d.pixels[i] * nearest[i];
            total += weights[i];
        }
        // Every colour sits on a centre (colours shown alike): no more clusters.
        if (total <= 0)
            break;
    }
    return centres;
}


// What the refinement keeps of each colour, made once for a set of colours
// and kept with them (in huge pages where the system has them): fresh
// memory for a million colours costs thousands of page faults, and the
// system clears every page it hands out.
struct RefineRoom {
    explicit RefineRoom(std::size_t n)
        : bounds(3 * std::max<std::size_t>(n, 1) * sizeof(double)), runnerUp(std::max<std::size_t>(n, 1)), size(n) {}
    HugePageBuffer bounds;
    HugePageBuffer runnerUp;
    std::size_t size;
};

namespace {

// Work over the colours in chunks of a fixed size, on both cores, each
// chunk's result kept apart and the results added in the chunks' order: the
// same bits whatever the number of cores.
constexpr std::size_t Chunk = 1 << 16;
template <class Result, class Work>
std::vector<Result> ByChunks(std::size_t n, const Result& empty, const Work& work) {
    const std::size_t chunks = (n + Chunk - 1) / Chunk;
    std::vector<Result> results(chunks, empty);
    ForRowBands(std::int32_t(chunks), n, [&](std::int32_t c0, std::int32_t c1) {
        for (std::int32_t c = c0; c < c1; ++c)
            work(std::size_t(c) * Chunk, std::min(n, std::size_t(c + 1) * Chunk), results[c]);
    });
    return results;
}

// Each cluster's pixels and the sums of their Oklab coordinates.
void SumClusters(const DistinctColours& d, const std::vector<std::uint8_t>& cluster, int k, std::vector<double>& sums,
                 std::vector<double>& weights) {
    const auto parts = ByChunks(d.size(), std::vector<double>(4 * k, 0.0),
                                [&](std::size_t i0, std::size_t i1, std::vector<double>& part) {
                                    for (std::size_t i = i0; i < i1; ++i) {
                                        const double w = d.pixels[i];
                                        double* at = &part[4 * cluster[i]];
                                        at[0] += w;
                                        for (int c = 0; c < 3; ++c)
                                            at[1 + c] += w * d.oklab[3 * i + c];
                                    }
                                });
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(weights.begin(), weights.end(), 0.0);
    for (const auto& part : parts)
        for (int j = 0; j < k; ++j) {
            weights[j] += part[4 * j];
            for (int c = 0; c < 3; ++c)
                sums[3 * j + c] += part[4 * j + 1 + c];
        }
}

}  // namespace

// The weighted sum of squared distances to the centres.
double Cost(const DistinctColours& d, const std::vector<std::uint8_t>& cluster, const std::vector<double>& centres) {
    const auto parts = ByChunks(d.size(), 0.0, [&](std::size_t i0, std::size_t i1, double& part) {
        for (std::size_t i = i0; i < i1; ++i)
            part += d.pixels[i] * DistanceSquared(&d.oklab[3 * i], &centres[3 * cluster[i]]);
    });
    double cost = 0;
    for (const double part : parts)
        cost += part;
    return cost;
}

// Lloyd's refinement with Hamerly's bounds, which skip the colours that
// cannot have changed cluster: Lloyd's result, far fewer distances. Each
// colour also keeps its runner-up centre and a bound on every other one,
// so a colour on a border is settled with two distances, not k. The bounds
// are kept against the centres' summed movements, so a colour left alone
// costs nothing; between passes over all colours a round looks only at
// those near a border, which the movements since cannot yet have carried
// any other colour across.
Clustering Refine(const DistinctColours& d, std::vector<double> centres) {
    const std::size_t n = d.size();
    const int k = int(centres.size() / 3);
    Clustering out;
    out.cluster.assign(n, 0);
    // upper - drift[cluster], and the bounds on the others (every one but
    // the cluster's; every one but it and the runner-up's) + drifted, as of
    // their last setting; all set by the first pass.
    if (!d.room || d.room->size < n)
        d.room = std::make_shared<RefineRoom>(n);
    double* upperLess = reinterpret_cast<double*>(d.room->bounds.data);
    double* lowerPlus = upperLess + n;
    double* thirdPlus = lowerPlus + n;
    std::uint8_t* runnerUp = d.room->runnerUp.data;
    std::vector<double> sums(3 * k, 0.0), weights(k, 0.0), drift(k, 0.0), half(k);
    double drifted = 0;  // the largest movement of a centre, summed over the rounds
    struct Nearest {
        int best = 0, second = 0;
        double d1 = Infinity, d2 = Infinity, d3 = Infinity;
    };
    auto nearest = [&](const float* p) {
        double s1 = Infinity, s2 = Infinity, s3 = Infinity;
        Nearest r;
        for (int j = 0; j < k; ++j) {
            const double sj = DistanceSquared(p, &centres[3 * j]);
            if (sj < s1) {
                s3 = s2, s2 = s1, s1 = sj;
                r.second = r.best, r.best = j;
            } else if (sj < s2) {
                s3 = s2, s2 = sj;
                r.second = j;
            } else if (sj < s3) {
                s3 = sj;
            }
        }
        r.d1 = std::sqrt(s1), r.d2 = std::sqrt(s2), r.d3 = std::sqrt(s3);
        return r;
    };
    auto add = [&](std::size_t i, int j, double sign) {
        const double w = sign * d.pixels[i];
        for (int c = 0; c < 3; ++c)
            sums[3 * j + c] += w * d.oklab[3 * i + c];
        weights[j] += w;
    };
    ForRowBands(std::int32_t(n), n * std::uint64_t(k), [&](std::int32_t i0, std::int32_t i1) {
        for (std::int32_t i = i0; i < i1; ++i) {
            const Nearest r = nearest(&d.oklab[3 * std::size_t(i)]);
            out.cluster[i] = std::uint8_t(r.best);
            runnerUp[i] = std::uint8_t(r.second);
            upperLess[i] = r.d1, lowerPlus[i] = r.d2, thirdPlus[i] = r.d3;
        }
    });
    SumClusters(d, out.cluster, k, sums, weights);
    std::vector<std::uint32_t> nearBorder, looked;
    // Colours further than margin inside their bounds at the last full
    // pass stay where they are until the centres have drifted that far.
    double margin = 0;
    // Where the centres were at the last pass over all colours, and the
    // furthest any has been from there since.
    std::vector<double> atPass;
    double sincePass = 0;
    // Half the distance between each two centres.
    std::vector<double> apart(std::size_t(k) * k, Infinity);
    // The centres to their clusters' means; how far the furthest moved.
    auto follow = [&](const auto& clusters) {
        double most = 0;
        for (const int j : clusters) {
            double step = 0;
            for (int c = 0; c < 3; ++c) {
                const double next = weights[j] > 0 ? sums[3 * j + c] / weights[j] : centres[3 * j + c];
                step += (next - centres[3 * j + c]) * (next - centres[3 * j + c]);
                centres[3 * j + c] = next;
            }
            drift[j] += std::sqrt(step);
            most = std::max(most, std::sqrt(step));
        }
        drifted += most;
        if (!atPass.empty())
            for (const int j : clusters)
                sincePass = std::max(sincePass, std::sqrt(DistanceSquared3(&centres[3 * j], &atPass[3 * j])));
        for (const int j : clusters)
            for (int o = 0; o < k; ++o)
                apart[j * k + o] = apart[o * k + j] = o == j ? Infinity : 0.5 * std::sqrt(DistanceSquared3(&centres[3 * j], &centres[3 * o]));
        for (int j = 0; j < k; ++j)
            half[j] = *std::min_element(&apart[j * k], &apart[j * k + k]);
    };
    std::vector<int> all(k);  // every cluster, for the first recentring
    std::iota(all.begin(), all.end(), 0);
    // Where the centres were at the start of the last round. What the
    // bounds of the colours left alone since a pass rest on is how far each
    // centre is from where it was then, not the way it went.
    std::vector<double> atRound = centres;
    auto furthest = [&](const std::vector<double>& from) {
        double most = 0;
        for (int j = 0; j < k; ++j)
            most = std::max(most, std::sqrt(DistanceSquared3(&centres[3 * j], &from[3 * j])));
        return most;
    };
    for (int round = 0; round < MaxRounds; ++round) {
        if (round == 0)
            follow(all);
        const double step = furthest(atRound);
        atRound = centres;
        // A colour's bounds loosen by at most twice the furthest a centre
        // went; and a margin set for far larger steps than now's holds too
        // many colours near the border: a pass sets a finer one.
        const bool full = atPass.empty() || 2 * furthest(atPass) >= margin ||
                          (margin > 64 * step && nearBorder.size() > n / 32);
        if (full) {
            margin = 4 * step;
            atPass = centres;
            sincePass = 0;
            // The colours near a border now, found on both cores: each
            // colour's own bounds, tightened where they say it may be near.
            std::mutex joining;
            std::vector<std::pair<std::int32_t, std::vector<std::uint32_t>>> bands;
            ForRowBands(std::int32_t(n), n, [&](std::int32_t i0, std::int32_t i1) {
                std::vector<std::uint32_t> near;
                for (std::int32_t i = i0; i < i1; ++i) {
                    const int a = out.cluster[i];
                    const double bound = std::max(half[a], lowerPlus[i] - drifted);
                    if (bound - (upperLess[i] + drift[a]) < margin) {
                        const double upper = Distance(&d.oklab[3 * std::size_t(i)], &centres[3 * a]);
                        upperLess[i] = upper - drift[a];
                        if (bound - upper < margin)
                            near.push_back(std::uint32_t(i));
                    }
                }
                const std::lock_guard<std::mutex> lock(joining);
                bands.emplace_back(i0, std::move(near));
            });
            std::sort(bands.begin(), bands.end());
            nearBorder.clear();
            for (const auto& band : bands)
                nearBorder.insert(nearBorder.end(), band.second.begin(), band.second.end());
        }
        looked.swap(nearBorder);
        nearBorder.clear();
        std::size_t changed = 0;
        for (const std::uint32_t i : looked) {
            int a = out.cluster[i];
            double upper = upperLess[i] + drift[a], lower = lowerPlus[i] - drifted;
            const double bound = std::max(half[a], lower);
            if (upper > bound) {
                const float* p = &d.oklab[3 * i];
                upper = Distance(p, &centres[3 * a]);
                if (upper > bound) {
                    int to = a;
                    const int b = runnerUp[i];
                    const double third = thirdPlus[i] - drifted, db = Distance(p, &centres[3 * b]);
                    if (std::min(upper, db) <= third) {
                        // The nearest is one of the two; the rest are no nearer than third.
                        if (db < upper) {
                            to = b;
                            runnerUp[i] = std::uint8_t(a);
                            lower = std::min(upper, third);
                            upper = db;
                        } else {
                            lower = std::min(db, third);
                        }
                    } else {
                        const Nearest r = nearest(p);
                        // Only a strictly nearer centre takes the colour: ties never cycle.
                        if (r.best != a && r.d1 < upper) {
                            to = r.best;
                            runnerUp[i] = std::uint8_t(r.second);
                            upper = r.d1, lower = r.d2;
                        } else {
                            runnerUp[i] = std::uint8_t(r.best == a ? r.second : r.best);
                            lower = r.best == a ? r.d2 : r.d1;
                        }
                        thirdPlus[i] = r.d3 + drifted;
                    }
                    upperLess[i] = upper - drift[to];
                    lowerPlus[i] = lower + drifted;
                    if (to != a) {
                        // The two means follow at once (MacQueen's way): a
                        // change reaches the colours after it in this round.
                        add(i, a, -1);
                        add(i, to, 1);
                        out.cluster[i] = std::uint8_t(to);
                        follow(std::initializer_list<int>{a, to});
                        a = to;
                        ++changed;
                    }
                } else {
                    upperLess[i] = upper - drift[a];
                    lowerPlus[i] = lower + drifted;
                }
            }
            // Both of Hamerly's tests loosen by at most twice the furthest a
            // centre goes. A colour left alone now is next looked at when some
            // centre is margin / 2 from where it was at the pass, so up to
            // margin / 2 + sincePass from where it is now.
            if (std::max(half[a], lower) - upper < margin + 2 * sincePass)
                nearBorder.push_back(std::uint32_t(i));
        }
        out.rounds = round + 1;
        if (changed == 0)
            break;
    }
    // The means and the cost afresh, free of the running sums' rounding.
    SumClusters(d, out.cluster, k, sums, weights);
    for (int j = 0; j < k; ++j)
        if (weights[j] > 0)
            for (int c = 0; c < 3; ++c)
                centres[3 * j + c] = sums[3 * j + c] / weights[j];
    out.cost = Cost(d, out.cluster, centres);
    out.centres = std::move(centres);
    return out;
}

// The colours in bins of their values' top bits (5: 32 x 32 x 32 bins),
// each bin one colour at its colours' mean, weighted by all their pixels.
DistinctColours Summary(const DistinctColours& d, int bits) {
    const int drop = 8 - bits;
    const Argb top = (1u << bits) - 1;
    std::vector<double> sums(std::size_t(4) << (3 * bits), 0.0);
    for (std::size_t i = 0; i < d.size(); ++i) {
        const Argb c = d.colours[i];
        const std::size_t bin = ((c >> (16 + drop) & top) << (2 * bits)) | ((c >> (8 + drop) & top) << bits) |
                                (c >> drop & top);
        const double w = d.pixels[i];
        sums[4 * bin] += w;
        for (int a = 0; a < 3; ++a)
            sums[4 * bin + 1 + a] += w * d.oklab[3 * i + a];
    }
    DistinctColours out;
    out.total = d.total;
    for (std::size_t bin = 0; bin < (std::size_t(1) << (3 * bits)); ++bin)
        if (const double w = sums[4 * bin]; w > 0) {
            // The bin's lowest colour, so that a coarser summary can be made of this one.
            const Argb mask = (1u << bits) - 1;
            out.colours.push_back(Argb(bin >> (2 * bits) & mask) << (16 + drop) | Argb(bin >> bits & mask) << (8 + drop) |
                                  Argb(bin & mask) << drop);
            out.pixels.push_back(std::uint32_t(w));
            for (int a = 0; a < 3; ++a)
                out.oklab.push_back(float(sums[4 * bin + 1 + a] / w));
        }
    return out;
}


