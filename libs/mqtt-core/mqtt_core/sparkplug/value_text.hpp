// Texts of Sparkplug B values, timestamps, sequence numbers and the one-line summaries of a metric and
// a DataSet, shared by the payload explanation, the views and the recordings so that all agree.
#pragma once

#include <mqtt_core/sparkplug/payload.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace mqtt_core {

// Milliseconds since 1970-01-01 UTC as "2023-11-14T22:13:20.000Z" (proleptic Gregorian, always UTC).
std::string format_epoch_ms(std::uint64_t ms);

}  // namespace mqtt_core

namespace mqtt_core::sparkplug {

std::string value_text(const TypedValue& v);
// "DataSet 3 columns × 1 row"
std::string dataset_summary(const DataSet& d);
// An int_value or long_value once the datatype is known: "4294967295 = -1 (Int32)" where a sign
// extension changed the number.
std::string raw_integer_text(std::uint64_t raw, std::optional<DataType> datatype);
// The sequence number, flagged when it is outside 0-255.
std::string seq_text(std::uint64_t seq);
// "temperature · Float"
std::string metric_summary(const Metric& m);

}  // namespace mqtt_core::sparkplug
