#pragma once
// What a process costs, thread by thread, read from /proc: each thread's voluntary context
// switches (its wake-ups: every time it slept and was woken) and the CPU time it used, in
// nanoseconds (schedstat counts every nanosecond on a core; the clock ticks of /proc/PID/stat
// are 10 ms apart, too coarse for a panel that is mostly idle). Plain C++.

#include <string>
#include <vector>

namespace korva::bench {

struct TaskSample {
    int tid = 0;
    std::string name;  // the thread's comm
    long long switches = 0;
    long long cpuNs = 0;
};
// Every thread of process `pid` (0: this process).
std::vector<TaskSample> SampleTasks(int pid = 0);

// What the threads cost between two samples, summed over the threads of one name. A thread that
// ended in between counts with nothing, one that began with all it has.
struct TaskCost {
    std::string name;
    int threads = 0;
    long long switches = 0;
    long long cpuNs = 0;
};
std::vector<TaskCost> CostBetween(const std::vector<TaskSample>& before,
                                  const std::vector<TaskSample>& after);
TaskCost TotalCost(const std::vector<TaskCost>& costs);

// "main 51.3/s 0.412 %, QDBusConnection 0.1/s 0.001 %": the costs a second over `seconds`,
// the dearest first.
std::string DescribeCosts(std::vector<TaskCost> costs, double seconds);

// VmRSS of process `pid` (0: this process) in kB; -1 when it cannot be read.
long ResidentKb(int pid = 0);

// This thread's CPU time in nanoseconds (CLOCK_THREAD_CPUTIME_ID).
long long ThreadCpuNs();

// The median of `values` (0 for none).
double Median(std::vector<double> values);

}  // namespace korva::bench
