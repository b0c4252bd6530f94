#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

// How many threads work on so many pixels: both cores from a megapixel up;
// starting a thread costs more than smaller work.
int ThreadsFor(std::uint64_t pixels);

// Runs run(0) here and run(1 .. threads - 1) on threads of their own, then
// rethrows the first failure that run recorded in failures.
void RunOnThreads(int threads, const std::function<void(int)>& run, const std::vector<std::exception_ptr>& failures);

// Runs rows(a, b) over the rows y0..y1 in parts, telling this thread's
// listener as each is done: the waiting thread's band of a pass on threads.
void InToldParts(std::int32_t y0, std::int32_t y1, const std::function<void(std::int32_t, std::int32_t)>& rows);

// Runs work on a thread of its own while this thread waits, where someone
// listens to progress here: what work reports reaches that listener from
// this thread, and at least every twentieth of a second (below 0 until work
// says how far it has come), so a window can tell of work that never
// reports. Without a listener work runs here. Work's failure is rethrown here.
void RunWhileTelling(const std::function<void()>& work);

// Runs rows(y0, y1) over bands of the rows 0..height on up to two cores, for
// work whose cost is per pixel; the result must not depend on the bands.
// Where someone listens to progress on this thread, its band goes in parts,
// each told as it is done.
void ForRowBands(std::int32_t height, std::uint64_t pixels, const std::function<void(std::int32_t, std::int32_t)>& rows);
