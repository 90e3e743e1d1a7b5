// Enough of Google Benchmark's interface to run bench/ in the WebAssembly
// build under Node (there is no WebAssembly build of the library): each
// benchmark runs for about a second of wall time, and the time per
// iteration is printed as Google Benchmark prints it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchmark {

class State {
 public:
  explicit State(std::int64_t iterations) : left_(iterations) {}

  // What `for (auto _ : state)` names, never used.
  struct [[maybe_unused]] Value {};
  struct Iterator {
    State* state;
    bool operator!=(const Iterator&) const { return state->left_ > 0; }
    void operator++() { --state->left_; }
    Value operator*() const { return Value(); }
  };
  Iterator begin() { return Iterator{this}; }
  Iterator end() { return Iterator{this}; }

  std::map<std::string, double> counters;

 private:
  std::int64_t left_;
};

template <class T>
inline void DoNotOptimize(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

using Function = void (*)(State&);

inline std::vector<std::pair<const char*, Function>>& Registered() {
  static std::vector<std::pair<const char*, Function>> all;
  return all;
}

inline int Register(const char* name, Function f) {
  Registered().emplace_back(name, f);
  return 0;
}

inline int RunAll() {
  using Clock = std::chrono::steady_clock;
  for (const auto& [name, f] : Registered()) {
    std::int64_t n = 1;
    double seconds = 0;
    std::map<std::string, double> counters;
    for (;;) {
      State state(n);
      const auto start = Clock::now();
      f(state);
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      counters = state.counters;
      if (seconds >= 1.0 || n >= (std::int64_t{1} << 40)) break;
      n = seconds < 0.01 ? n * 10 : static_cast<std::int64_t>(n * 1.2 / seconds) + 1;
    }
    std::printf("%-24s %12.0f ns %12lld", name, seconds * 1e9 / static_cast<double>(n),
                static_cast<long long>(n));
    for (const auto& [counter, value] : counters) std::printf(" %s=%g", counter.c_str(), value);
    std::printf("\n");
  }
  return 0;
}

}  // namespace benchmark

#define BENCHMARK_JOIN2(a, b) a##b
#define BENCHMARK_JOIN(a, b) BENCHMARK_JOIN2(a, b)
#define BENCHMARK(f) \
  static const int BENCHMARK_JOIN(benchmark_registered_, __LINE__) = ::benchmark::Register(#f, f)
