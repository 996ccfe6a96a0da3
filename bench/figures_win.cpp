// The figures every ratio is printed with: the clock, medians and percentiles, and the
// bootstrap interval.
#include <algorithm>
#include <cmath>
#include <random>

#include "bench_win.h"

namespace bench {

namespace {

// Turns raw timings into figures: counter ticks become seconds, order statistics come from sorted
// copies, and an interval comes from resampling. Bootstrap draws this many samples with
// replacement, takes the Median of each, and reads the interval's ends off those medians with
// Percentile.
constexpr int kResamples = 4000;

}  // namespace

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank, counted from 1: a share of 0.5 of 5 values gives ceil(2.5) = 3, the third
  // smallest. The max below keeps a share of 0 from indexing before the start.
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::max<std::size_t>(rank, 1) - 1];
}

Interval Bootstrap(const std::vector<double>& values) {
  Interval interval;
  interval.median = Median(values);
  if (values.size() < 2) {
    interval.low = interval.high = interval.median;
    return interval;
  }
  // The seed is fixed, so the same values give the same interval on every run.
  std::mt19937 generator(20030314);
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
  std::vector<double> medians(kResamples), sample(values.size());
  for (double& median : medians) {
    for (double& value : sample) value = values[pick(generator)];
    median = Median(sample);
  }
  interval.low = Percentile(medians, 0.025);
  interval.high = Percentile(medians, 0.975);
  return interval;
}

}  // namespace bench
