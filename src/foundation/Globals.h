// An integer range with its default value.
#pragma once

#include <QList>

#include <cstdint>

// An allowed integer range with its default value.
struct TIntRange {
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::int32_t Default = 0;

    bool operator==(const TIntRange&) const = default;
};
using TIntRangeArray = QList<TIntRange>;
