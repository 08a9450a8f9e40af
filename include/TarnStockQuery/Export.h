#pragma once

// Symbols marked TSQ_EXPORT form the component library's public interface; everything
// else stays hidden inside it.
#if defined(TSQ_BUILDING_LIBRARY)
#define TSQ_EXPORT __attribute__((visibility("default")))
#else
#define TSQ_EXPORT
#endif
