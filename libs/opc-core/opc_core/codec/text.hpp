// Every text form of `opc_core::codec::text` in one include.
#pragma once

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/decoded.hpp>
#include <opc_core/codec/text/number.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>
