#pragma once

// Every display reads both description tables and refills the parameter table: a few
// megabytes for a large chip, held for a moment and freed. By default glibc gives the freed
// top of the heap back to the kernel at once, and the next display faults every page of it in
// again. The program keeps freed memory mapped instead; call before anything is allocated.
void keep_freed_heap();
