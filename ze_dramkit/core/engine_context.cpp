/*
 * Keeps one context for the whole program, built with the defaults on first use.
 */
#include "core/engine_context.h"

namespace {

EngineContext& current() {
    static EngineContext context;
    return context;
}

} // namespace

const EngineContext& engine_context() {
    return current();
}

void set_engine_context(const EngineContext& context) {
    current() = context;
}
