// What one audit line costs the operator's click: the JSON line alone, and the line appended
// and synced to the disk (fdatasync) in the folder given by KORVA_BENCH_AUDIT_DIR (the build
// folder's disk by default, /tmp when that is unset). Every mode button, slider step and
// terminal line waits for the second before its command is queued.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "audit/AuditLine.h"
#include "audit/AuditTrail.h"

namespace {

korva::AuditRecord Sample() {
    korva::AuditRecord record;
    record.time = std::chrono::system_clock::now();
    record.user = "tech";
    record.host = "booth-1";
    record.head = "Stage \"A\" left";
    record.action = "level";
    record.command = "!LEV 42";
    return record;
}

void JsonLine(benchmark::State& state) {
    const korva::AuditRecord record = Sample();
    for (auto _ : state) benchmark::DoNotOptimize(korva::AuditJsonLine(record));
}
BENCHMARK(JsonLine);

void AppendAndSync(benchmark::State& state) {
    const char* dir = std::getenv("KORVA_BENCH_AUDIT_DIR");
    std::string path = std::string(dir ? dir : "/tmp") + "/korva-bench-audit-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        state.SkipWithError("no file to append to");
        return;
    }
    ::close(fd);
    korva::AuditTrail trail({"tech", "booth-1"});
    std::string reason;
    if (!trail.Open(path, false, &reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const korva::AuditRecord record = Sample();
    for (auto _ : state)
        if (!trail.Append(record, &reason)) state.SkipWithError(reason.c_str());
    ::unlink(path.c_str());
}
BENCHMARK(AppendAndSync)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
