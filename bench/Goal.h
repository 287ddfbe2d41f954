// One line per goal, in a form bench/run-all.sh collects:
//   goal: <what>: <figure> (goal <= 3) holds
// Lower says whether the goal is an upper bound (<=) or a lower one (>=).
#pragma once

#include <cstdio>

enum class TGoalKind { AtMost, AtLeast };

inline void PrintGoal(const char* what, double figure, TGoalKind kind, double limit) {
    const bool holds = kind == TGoalKind::AtMost ? figure <= limit : figure >= limit;
    std::printf("goal: %s: %.3g (goal %s %g) %s\n", what, figure, kind == TGoalKind::AtMost ? "<=" : ">=", limit,
                holds ? "holds" : "MISSED");
    std::fflush(stdout);
}
