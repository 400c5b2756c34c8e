/*
 * Carries a board's changes from an old release over to a new one. carry_merge starts from the new
 * release and puts in a board value only where the release kept the old one. Where both differ,
 * the release's side stands until settled is asked to prefer the board.
 */
#include "image/carry_merge.h"

#include "params/effective_value.h"

#include <QSet>

namespace {

std::optional<QString> value_in(const DdrParamSet& set, const QString& name) {
    if (!set.contains(name))
        return std::nullopt;
    return set.value(name);
}

// Two absent values are the same; an absent and a present one differ.
bool same(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (!a || !b)
        return !a && !b;
    return effective_value::same_value(*a, *b);
}

} // namespace

DdrParamSet CarryMerge::settled(CarryPrefer prefer) const {
    DdrParamSet values = merged;
    if (prefer != CarryPrefer::Board)
        return values;
    for (const CarryEntry& conflict : conflicts) {
        // A name that the new release lacks stays out even when the board is preferred.
        if (conflict.new_value && conflict.board_value)
            values.insert(conflict.name, *conflict.board_value);
    }
    return values;
}

CarryMerge carry_merge(const DdrParamSet& old_release, const DdrParamSet& board,
                       const DdrParamSet& new_release) {
    CarryMerge merge;
    merge.merged = new_release;
    QSet<QString> board_changed;
    // A name the board lacks is not visited, so it never counts as a board change.
    for (const DdrParamSet::Entry& entry : board.entries()) {
        CarryEntry carry{entry.first, value_in(old_release, entry.first), entry.second,
                         value_in(new_release, entry.first)};
        if (same(carry.old_value, carry.board_value))
            continue;
        board_changed.insert(entry.first);
        if (carry.new_value && same(carry.new_value, carry.board_value)) {
            merge.already_there.append(carry);
        } else if (carry.new_value && same(carry.new_value, carry.old_value)) {
            // Old 1, board 2, new 1: only the board changed it, so 2 goes in.
            merge.merged.insert(entry.first, entry.second);
            merge.carried.append(carry);
        } else {
            // Old 1, board 2, new 3, or no new value at all: merged keeps the 3, or no entry.
            merge.conflicts.append(carry);
        }
    }
    // The maker's changes, in NEW's order, then the names NEW dropped, in OLD's.
    for (const DdrParamSet::Entry& entry : new_release.entries()) {
        CarryEntry change{entry.first, value_in(old_release, entry.first),
                          value_in(board, entry.first), entry.second};
        if (!board_changed.contains(entry.first) && !same(change.old_value, change.new_value))
            merge.release_kept.append(change);
    }
    for (const DdrParamSet::Entry& entry : old_release.entries()) {
        if (!new_release.contains(entry.first) && !board_changed.contains(entry.first))
            merge.release_kept.append(
                {entry.first, entry.second, value_in(board, entry.first), std::nullopt});
    }
    return merge;
}
