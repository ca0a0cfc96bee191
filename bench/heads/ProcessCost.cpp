/*
 * Measures what a process costs, thread by thread, from /proc/<pid>/task. SampleTasks reads each
 * thread's voluntary switches and schedstat CPU nanoseconds. CostBetween matches two samples by
 * thread id and sums the differences by thread name. TotalCost adds those sums into one line named
 * "all", and DescribeCosts turns a list into per-second rates, the dearest first. ResidentKb,
 * ThreadCpuNs and Median are standalone helpers.
 */
#include "bench/heads/ProcessCost.h"

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace korva::bench {

namespace {

// Any pid of 0 or below means /proc/self.
std::string ProcDir(int pid) {
    return pid > 0 ? "/proc/" + std::to_string(pid) : std::string("/proc/self");
}

// Returns false when the status file lacks the switches line or schedstat cannot be read, as for a
// thread that ended. A thread without a Name line keeps an empty name.
bool ReadTask(const std::string& dir, TaskSample& out) {
    std::ifstream status(dir + "/status");
    std::string line;
    bool haveSwitches = false;
    while (std::getline(status, line)) {
        if (line.rfind("Name:", 0) == 0) {
            // Skips the spaces and tabs after "Name:"; a bare "Name:" gives an empty name.
            const auto start = line.find_first_not_of(" \t", 5);
            out.name = start == std::string::npos ? std::string() : line.substr(start);
        } else if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            // 24 is the length of the prefix. strtoll skips the whitespace before the number.
            out.switches = std::strtoll(line.c_str() + 24, nullptr, 10);
            haveSwitches = true;
        }
    }
    std::ifstream schedstat(dir + "/schedstat");
    long long ns = 0;
    // schedstat's first field is the thread's time on a CPU in nanoseconds.
    if (!(schedstat >> ns) || !haveSwitches) return false;
    out.cpuNs = ns;
    return true;
}

}  // namespace

std::vector<TaskSample> SampleTasks(int pid) {
    std::vector<TaskSample> tasks;
    const std::string dir = ProcDir(pid) + "/task";
    DIR* list = ::opendir(dir.c_str());
    if (!list) return tasks;
    while (const dirent* entry = ::readdir(list)) {
        // "." and ".." parse as 0 and are skipped.
        const int tid = std::atoi(entry->d_name);
        if (tid <= 0) continue;
        TaskSample task;
        task.tid = tid;
        // A thread that ended while the list was read is left out.
        if (ReadTask(dir + "/" + entry->d_name, task)) tasks.push_back(task);
    }
    ::closedir(list);
    return tasks;
}

std::vector<TaskCost> CostBetween(const std::vector<TaskSample>& before,
                                  const std::vector<TaskSample>& after) {
    std::map<int, const TaskSample*> earlier;
    for (const TaskSample& task : before) earlier[task.tid] = &task;
    std::map<std::string, TaskCost> byName;
    for (const TaskSample& task : after) {
        // Threads with the same name share one cost, and `threads` counts them.
        TaskCost& cost = byName[task.name];
        cost.name = task.name;
        ++cost.threads;
        const auto it = earlier.find(task.tid);
        cost.switches += task.switches - (it != earlier.end() ? it->second->switches : 0);
        cost.cpuNs += task.cpuNs - (it != earlier.end() ? it->second->cpuNs : 0);
    }
    std::vector<TaskCost> costs;
    // The map yields names in alphabetical order; DescribeCosts sorts again.
    for (auto& [name, cost] : byName) costs.push_back(cost);
    return costs;
}

TaskCost TotalCost(const std::vector<TaskCost>& costs) {
    TaskCost total;
    total.name = "all";
    for (const TaskCost& cost : costs) {
        total.threads += cost.threads;
        total.switches += cost.switches;
        total.cpuNs += cost.cpuNs;
    }
    return total;
}

std::string DescribeCosts(std::vector<TaskCost> costs, double seconds) {
    // Most wake-ups first, with CPU time breaking ties.
    std::sort(costs.begin(), costs.end(), [](const TaskCost& a, const TaskCost& b) {
        return a.switches != b.switches ? a.switches > b.switches : a.cpuNs > b.cpuNs;
    });
    std::string text;
    for (const TaskCost& cost : costs) {
        char part[160];
        // 153 switches and 0.12e9 ns over 30 s give "5.1/s 0.400 %". An entry longer than the
        // 160-byte buffer is cut short.
        std::snprintf(part, sizeof part, "%s%s%s %.1f/s %.3f %%", text.empty() ? "" : ", ",
                      cost.name.c_str(),
                      cost.threads > 1 ? (" x" + std::to_string(cost.threads)).c_str() : "",
                      static_cast<double>(cost.switches) / seconds,
                      100.0 * static_cast<double>(cost.cpuNs) / 1e9 / seconds);
        text += part;
    }
    return text;
}

long ResidentKb(int pid) {
    std::ifstream status(ProcDir(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

long long ThreadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// {3,1,2} gives 2; {4,1,3,2} gives (2+3)/2 = 2.5. The values are taken by copy, so the caller's
// order is kept.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace korva::bench
