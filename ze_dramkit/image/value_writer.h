#pragma once

#include "image/image_writer.h"

// The write itself, which write_image(plan) runs once the plan holds nothing unwaived.

// The file a write of `image` as `request` asks replaces, as the user is shown it.
QString write_target_path(const OpenedImage& image, const WriteRequest& request);

// Every refusal before a write, then the write, in this order: a target that is empty or
// exists and is not a regular file (nor a link to one), over the input another writer of the
// same file (its lock, waited for a bounded time), an input changed since it was opened
// (checked again just before the rename), a component of the work folder that is no longer
// ours, a file the user cannot write; for a loader its 471 component written in place, then
// the pack; the read-back of the new file against `values` and the commit. A failure leaves
// every file of the user as it was.
Outcome<Written> write_values(const OpenedImage& image, const DdrParamSet& values,
                              const WriteRequest& request);
