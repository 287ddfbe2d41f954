// A console reporter that also keeps the median bytes_per_second of every
// repeated benchmark, by its name without "/repeats:N" ("Read/binary:1"),
// so that a program can print its ratios against a baseline measured in
// the same run once everything has run (in Finalize).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TMedianRateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end()) continue;
            const std::string name = run.run_name.str();
            rates_[name.substr(0, name.find("/repeats"))] = it->second.value;
        }
    }

protected:
    // The median rate of the benchmark, or 0 when it did not run.
    double Rate(const std::string& name) const {
        auto it = rates_.find(name);
        return it == rates_.end() ? 0 : it->second;
    }
    const std::map<std::string, double>& Rates() const { return rates_; }

private:
    std::map<std::string, double> rates_;
};
