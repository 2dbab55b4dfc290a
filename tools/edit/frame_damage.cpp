// SPDX-License-Identifier: MIT
// The damage of a frame: per draw list (matched by the window that owns it), the
// vertices that differ, old and new, bound the part to draw again; a list whose commands
// changed, that appeared or that went is damage over all of its vertices.
#include "frame_damage.h"

#include <algorithm>
#include <cmath>

namespace {

void Grow(DamageRect& r, const DamageRect& add) {
    if (add.empty()) return;
    if (r.empty()) {
        r = add;
        return;
    }
    r.x0 = std::min(r.x0, add.x0);
    r.y0 = std::min(r.y0, add.y0);
    r.x1 = std::max(r.x1, add.x1);
    r.y1 = std::max(r.y1, add.y1);
}

// The box of vertices [first, last), one pixel wider for antialiased edges.
DamageRect Bounds(const ImDrawVert* v, size_t first, size_t last) {
    DamageRect r;
    for (size_t i = first; i < last; ++i) {
        const DamageRect p = {v[i].pos.x - 1, v[i].pos.y - 1, v[i].pos.x + 1, v[i].pos.y + 1};
        Grow(r, p);
    }
    return r;
}

bool Same(const ImVec4& a, const ImVec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Equal down to the bit is what matters (the same picture), so floats compare exactly.
bool Same(const ImDrawVert& a, const ImDrawVert& b) {
    return a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.uv.x == b.uv.x && a.uv.y == b.uv.y &&
           a.col == b.col;
}

bool SameCommands(const std::vector<ImDrawCmd>& a, const ImVector<ImDrawCmd>& b) {
    if (a.size() != static_cast<size_t>(b.Size)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const ImDrawCmd& x = a[i];
        const ImDrawCmd& y = b[static_cast<int>(i)];
        if (!Same(x.ClipRect, y.ClipRect) || x.TextureId != y.TextureId ||
            x.ElemCount != y.ElemCount || x.IdxOffset != y.IdxOffset ||
            x.VtxOffset != y.VtxOffset) {
            return false;
        }
    }
    return true;
}

const char* OwnerOf(const ImDrawList& list) {
    return list._OwnerName != nullptr ? list._OwnerName : "";
}

} // namespace

DamageRect FrameDamage::Compare(const ImDrawData& data, ImTextureID changed) {
    const ImVec2 pos = data.DisplayPos, size = data.DisplaySize;
    const DamageRect whole = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
    DamageRect damage;
    std::vector<bool> matched(lists_.size(), false);
    std::vector<List> next(static_cast<size_t>(data.CmdListsCount));
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        const ImDrawVert* v = list.VtxBuffer.Data;
        const size_t count = static_cast<size_t>(list.VtxBuffer.Size);
        List& keep = next[static_cast<size_t>(n)];
        keep.owner = OwnerOf(list);
        keep.vertices.assign(v, v + count);
        keep.indices.assign(list.IdxBuffer.Data, list.IdxBuffer.Data + list.IdxBuffer.Size);
        keep.commands.assign(list.CmdBuffer.Data, list.CmdBuffer.Data + list.CmdBuffer.Size);
        // A texture whose pixels changed damages where it is drawn.
        if (changed != nullptr) {
            for (const ImDrawCmd& cmd : list.CmdBuffer) {
                if (cmd.TextureId != changed) continue;
                for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                    const size_t vi =
                        cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
                    if (vi < count) Grow(damage, Bounds(v, vi, vi + 1));
                }
            }
        }
        // The old list of the same window, in the same place among the lists if it is there.
        const List* old = nullptr;
        for (size_t o = 0; o < lists_.size() && old == nullptr; ++o) {
            const size_t at = (static_cast<size_t>(n) + o) % lists_.size();
            if (!matched[at] && lists_[at].owner == keep.owner) {
                matched[at] = true;
                old = &lists_[at];
            }
        }
        if (old == nullptr) {
            Grow(damage, Bounds(v, 0, count));
            continue;
        }
        const ImDrawVert* w = old->vertices.data();
        if (old->vertices.size() != count || old->indices != keep.indices ||
            !SameCommands(old->commands, list.CmdBuffer)) {
            Grow(damage, Bounds(v, 0, count));
            Grow(damage, Bounds(w, 0, old->vertices.size()));
            continue;
        }
        size_t first = 0;
        while (first < count && Same(v[first], w[first])) {
            ++first;
        }
        if (first == count) continue;
        size_t last = count;
        while (last > first && Same(v[last - 1], w[last - 1])) {
            --last;
        }
        Grow(damage, Bounds(v, first, last));
        Grow(damage, Bounds(w, first, last));
    }
    for (size_t o = 0; o < lists_.size(); ++o) {
        if (!matched[o])
            Grow(damage, Bounds(lists_[o].vertices.data(), 0, lists_[o].vertices.size()));
    }
    // Windows that changed places in the stacking order change what covers what.
    bool reordered = next.size() != lists_.size();
    for (size_t i = 0; i < next.size() && !reordered; ++i) {
        reordered = next[i].owner != lists_[i].owner;
    }
    lists_ = std::move(next);
    if (!valid_ || reordered) {
        valid_ = true;
        return whole;
    }
    if (damage.empty()) return damage;
    damage.x0 = std::max(whole.x0, std::floor(damage.x0));
    damage.y0 = std::max(whole.y0, std::floor(damage.y0));
    damage.x1 = std::min(whole.x1, std::ceil(damage.x1));
    damage.y1 = std::min(whole.y1, std::ceil(damage.y1));
    return damage;
}

void FrameDamage::ClipTo(ImDrawData& data, const DamageRect& damage) {
    for (int n = 0; n < data.CmdListsCount; ++n) {
        for (ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) {
            ImVec4& c = cmd.ClipRect;
            c.x = std::max(c.x, damage.x0);
            c.y = std::max(c.y, damage.y0);
            c.z = std::min(c.z, damage.x1);
            c.w = std::min(c.w, damage.y1);
        }
    }
}
