#pragma once

namespace varnelo {

// Sets the heap up for loads of millions of small objects and a few growing arrays: the
// arrays stay in the heap, where their old blocks get reused, and the heap grows in large
// steps. For a program's main, before anything is loaded.
void TuneHeapForLargeData();

}  // namespace varnelo
