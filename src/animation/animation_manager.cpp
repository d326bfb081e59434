#include "animation/animation_manager.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "parameters/parameter_coord.h"
#include "parameters/parameter_number.h"

Keyframe::Keyframe(int frame, std::vector<float> const& values)
    : mFrame(frame)
    , mValues(values)
    , mHandleIn(values)
    , mHandleOut(values)
{
}

bool Keyframe::operator==(Keyframe const& other) const
{
    return mFrame == other.mFrame && mManualHandles == other.mManualHandles && mValues == other.mValues
        && mHandleIn == other.mHandleIn && mHandleOut == other.mHandleOut;
}

AnimationManager::AnimationManager()
{
    mFrameCache.mCallbacks.Add(CALLBACKS_ANY_THREAD, [this] { mChangedCallbacks.Process(""); });
}

AnimationManager* AnimationManager::GetInstance()
{
    static AnimationManager instance;
    return &instance;
}

AnimationManager::KeyframeMap& AnimationManager::GetKeyframes(Parameter* parameter)
{
    QMutexLocker lock(&mMutex);
    return mKeyframes[parameter];
}

AnimationManager::KeyframeMap AnimationManager::CopyKeyframes(Parameter* parameter) const
{
    QMutexLocker lock(&mMutex);
    return mKeyframes.value(parameter);
}

void AnimationManager::StoreKeyframe(Parameter* parameter, Keyframe const& keyframe)
{
    QMutexLocker lock(&mMutex);
    mKeyframes[parameter][keyframe.mFrame] = std::make_shared<Keyframe>(keyframe);
}

std::shared_ptr<Keyframe> AnimationManager::GetKeyframe(Parameter* parameter, int frame)
{
    QMutexLocker lock(&mMutex);
    auto const it = mKeyframes.constFind(parameter);
    if (it == mKeyframes.constEnd())
        return nullptr;
    return it->value(frame == -1 ? mCurrentFrame : frame);
}

Keyframe& AnimationManager::Detach(KeyframeMap& map, int frame)
{
    std::shared_ptr<Keyframe>& stored = map[frame];
    stored = std::make_shared<Keyframe>(*stored);
    return *stored;
}

namespace {

// Re-derives the automatic handles of the keyframe on frame between the
// two others; a changed keyframe is stored as a new one.
bool retangent(AnimationManager const& manager, AnimationManager::KeyframeMap& map, int prev, int frame, int next)
{
    Keyframe key = *map.value(frame);
    if (!manager.ComputeTangents(*map.value(prev), key, *map.value(next)))
        return false;
    map[frame] = std::make_shared<Keyframe>(key);
    return true;
}

} // namespace

bool AnimationManager::ComputeTangents(Keyframe const& prev, Keyframe& key, Keyframe const& next) const
{
    std::size_t const n = key.mValues.size();
    if (n == 0 || prev.mValues.size() < n || next.mValues.size() < n)
        return false;
    key.mHandleIn.resize(n);
    key.mHandleOut.resize(n);
    if (n == 1) {
        float const a = prev.mValues[0], c = key.mValues[0], b = next.mValues[0];
        float d = 0.0f;
        if (c > std::min(a, b) && c < std::max(a, b))
            d = std::fabs(c - a) < std::fabs(b - c) ? c - a : b - c;
        d *= mTight;
        if (key.mHandleIn[0] == c - d && key.mHandleOut[0] == c + d)
            return false;
        key.mHandleIn[0] = c - d;
        key.mHandleOut[0] = c + d;
        return true;
    }
    float lp = 0.0f, ln = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        lp += (key.mValues[i] - prev.mValues[i]) * (key.mValues[i] - prev.mValues[i]);
        ln += (next.mValues[i] - key.mValues[i]) * (next.mValues[i] - key.mValues[i]);
    }
    lp = std::sqrt(lp);
    ln = std::sqrt(ln);
    float const s = lp + ln;
    float const fIn = s != 0.0f ? lp * mTight / s : 0.0f;
    float const fOut = s != 0.0f ? mTight * ln / s : 0.0f;
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
        float const direction = next.mValues[i] - prev.mValues[i];
        float const in = key.mValues[i] - direction * fIn;
        float const out = key.mValues[i] + direction * fOut;
        if (in != key.mHandleIn[i] || out != key.mHandleOut[i]) {
            key.mHandleIn[i] = in;
            key.mHandleOut[i] = out;
            changed = true;
        }
    }
    return changed;
}

AnimationManager::FrameRange AnimationManager::SetKeyframe(Parameter* parameter, Keyframe const& keyframe,
                                                          bool dropCachedFrames)
{
    QMutexLocker lock(&mMutex);
    KeyframeMap& map = mKeyframes[parameter];
    Keyframe k = keyframe;
    std::size_t const n = k.mValues.size();
    k.mHandleIn.resize(n);
    k.mHandleOut.resize(n);
    if (std::shared_ptr<Keyframe> const existing = map.value(k.mFrame)) {
        for (std::size_t i = 0; i < n; ++i) {
            float const delta = k.mValues[i] - (i < existing->mValues.size() ? existing->mValues[i] : 0.0f);
            k.mHandleIn[i] = (i < existing->mHandleIn.size() ? existing->mHandleIn[i] : k.mValues[i]) + delta;
            k.mHandleOut[i] = (i < existing->mHandleOut.size() ? existing->mHandleOut[i] : k.mValues[i]) + delta;
        }
        k.mManualHandles = existing->mManualHandles;
    }
    map[k.mFrame] = std::make_shared<Keyframe>(k);

    // Up to two neighbours on each side, nearest first, found in the map's
    // order: listing every frame here made a document's keyframes load in
    // quadratic time.
    int before[2] = {};
    int after[2] = {};
    int nBefore = 0, nAfter = 0;
    {
        auto const at = map.constFind(k.mFrame);
        for (auto it = at; nBefore < 2 && it != map.constBegin();)
            before[nBefore++] = (--it).key();
        for (auto it = std::next(at); nAfter < 2 && it != map.constEnd(); ++it)
            after[nAfter++] = it.key();
    }
    FrameRange range;
    if (nBefore == 0 && nAfter == 0) {
        range = {k.mFrame - 1, 2};
    } else if (nBefore + nAfter == 1) {
        range = nAfter == 1 ? FrameRange(k.mFrame - 1, after[0] - k.mFrame + 1)
                            : FrameRange(before[0], k.mFrame - before[0] + 1);
    } else if (nBefore == 0) {
        range = {k.mFrame - 1, after[0] - (k.mFrame - 1)};
        if (!map.value(after[0])->mManualHandles && retangent(*this, map, k.mFrame, after[0], after[1]))
            range.second = after[1] - range.first;
    } else if (nAfter == 0) {
        range.first = before[0] + 1;
        if (!map.value(before[0])->mManualHandles && retangent(*this, map, before[1], before[0], k.mFrame))
            range.first = before[1] + 1;
        range.second = k.mFrame - range.first + 1;
    } else {
        range = {before[0], after[0] - before[0]};
        if (!k.mManualHandles)
            retangent(*this, map, before[0], k.mFrame, after[0]);
        if (nBefore == 2 && !map.value(before[0])->mManualHandles
            && retangent(*this, map, before[1], before[0], k.mFrame))
            range = {before[1], after[0] - before[1]};
        if (nAfter == 2 && !map.value(after[0])->mManualHandles && retangent(*this, map, k.mFrame, after[0], after[1]))
            range.second += after[1] - after[0];
    }
    if (dropCachedFrames)
        mFrameCache.RemoveFrames(range.first, range.second);
    return range;
}

void AnimationManager::SetKeyframeFromParameter(Parameter* parameter)
{
    std::vector<float> values;
    // Only the field editor's floats and points are keyed: a keyframe on
    // any other parameter would be read back as one of those.
    if (auto const f = dynamic_cast<ParameterFloat*>(parameter))
        values = {f->mValue};
    else if (auto const p = dynamic_cast<ParameterCoord2f*>(parameter))
        values = {p->mValue.x, p->mValue.y};
    else
        return;
    QMutexLocker lock(&mMutex);
    SetKeyframe(parameter, Keyframe(mCurrentFrame, values), true);
}

AnimationManager::FrameRange AnimationManager::RemoveKeyframe(Parameter* parameter, int frame)
{
    QMutexLocker lock(&mMutex);
    auto const it = mKeyframes.find(parameter);
    if (it == mKeyframes.end() || !it->contains(frame))
        return {0, 0};
    KeyframeMap& map = *it;
    // Up to two neighbours on each side, nearest first (see SetKeyframe).
    int before[2] = {};
    int after[2] = {};
    int nBefore = 0, nAfter = 0;
    {
        auto const at = map.constFind(frame);
        for (auto k = at; nBefore < 2 && k != map.constBegin();)
            before[nBefore++] = (--k).key();
        for (auto k = std::next(at); nAfter < 2 && k != map.constEnd(); ++k)
            after[nAfter++] = k.key();
    }
    FrameRange range;
    if (nBefore == 0 && nAfter == 0) {
        range = {frame, 1};
    } else if (nAfter == 0) {
        int const p = before[0];
        if (nBefore == 1) {
            range = {p, frame - p + 1};
        } else {
            range = {before[1], frame - before[1] + 1};
            if (!map.value(p)->mManualHandles) {
                Keyframe& prev = Detach(map, p);
                prev.mHandleIn = prev.mValues;
            }
        }
    } else if (nBefore == 0) {
        int const next = after[0];
        range.first = frame;
        if (nAfter == 1) {
            range.second = next - frame;
        } else {
            range.second = after[1] - frame;
            if (!map.value(next)->mManualHandles) {
                Keyframe& n = Detach(map, next);
                n.mHandleOut = n.mValues;
            }
        }
    } else {
        int const p = before[0], next = after[0];
        range = {p, next - p};
        if (nBefore == 2) {
            range = {before[1], next - before[1]};
            if (!map.value(p)->mManualHandles)
                retangent(*this, map, before[1], p, next);
        }
        if (nAfter == 2) {
            range.second += after[1] - next;
            if (!map.value(next)->mManualHandles)
                retangent(*this, map, p, next, after[1]);
        }
    }
    map.remove(frame);
    return range;
}

void AnimationManager::RemoveKeyframes(Parameter* parameter)
{
    QMutexLocker lock(&mMutex);
    mKeyframes.remove(parameter);
}

void AnimationManager::RemoveAllKeyframes()
{
    {
        QMutexLocker lock(&mMutex);
        mKeyframes.clear();
    }
    mFrameCache.Clear(true);
}

AnimationManager::FrameRange AnimationManager::ResetHandles(Parameter* parameter, int frame)
{
    QMutexLocker lock(&mMutex);
    auto const it = mKeyframes.find(parameter);
    if (it == mKeyframes.end() || !it->contains(frame))
        return {0, 0};
    KeyframeMap& map = *it;
    auto const at = map.constFind(frame);
    bool const hasPrev = at != map.constBegin();
    bool const hasNext = std::next(at) != map.constEnd();
    int const prev = hasPrev ? std::prev(at).key() : frame;
    int const next = hasNext ? std::next(at).key() : frame;
    Keyframe key = **at;
    key.mManualHandles = false;
    if (hasPrev && hasNext) {
        ComputeTangents(*map.value(prev), key, *map.value(next));
    } else {
        // The ends of a curve are flat, as a keyframe made from values.
        key.mHandleIn = key.mValues;
        key.mHandleOut = key.mValues;
    }
    map[frame] = std::make_shared<Keyframe>(key);
    FrameRange const range(prev, next - prev + 1);
    mFrameCache.RemoveFrames(range.first, range.second);
    return range;
}

void AnimationManager::ScaleKeyframes(Parameter* parameter, float factor)
{
    QMutexLocker lock(&mMutex);
    auto const it = mKeyframes.find(parameter);
    if (it == mKeyframes.end())
        return;
    for (int const frame : it->keys()) {
        Keyframe& k = Detach(*it, frame);
        for (std::vector<float>* v : {&k.mValues, &k.mHandleIn, &k.mHandleOut})
            for (float& x : *v)
                x *= factor;
    }
}

void AnimationManager::OffsetKeyframes(Parameter* parameter, int component, float offset)
{
    QMutexLocker lock(&mMutex);
    auto const it = mKeyframes.find(parameter);
    if (it == mKeyframes.end() || component < 0)
        return;
    for (int const frame : it->keys()) {
        Keyframe& k = Detach(*it, frame);
        for (std::vector<float>* v : {&k.mValues, &k.mHandleIn, &k.mHandleOut})
            if (std::size_t(component) < v->size())
                (*v)[std::size_t(component)] += offset;
    }
}

namespace {

// The curve's components at the frame.
std::vector<float> curve_values(AnimationManager::KeyframeMap const& map, int frame)
{
    auto next = map.lowerBound(frame);
    if (next == map.constEnd())
        return (*std::prev(next))->mValues;
    if (next.key() == frame || next == map.constBegin())
        return (*next)->mValues;
    Keyframe const& k0 = **std::prev(next);
    Keyframe const& k1 = **next;
    if (k0.mValues == k1.mValues)
        return k0.mValues;
    float const t = float(frame - k0.mFrame) / float(k1.mFrame - k0.mFrame);
    float const u = 1.0f - t;
    std::vector<float> out(k0.mValues.size());
    for (std::size_t i = 0; i < out.size() && i < k1.mValues.size(); ++i) {
        float const p1 = i < k0.mHandleOut.size() ? k0.mHandleOut[i] : k0.mValues[i];
        float const p2 = i < k1.mHandleIn.size() ? k1.mHandleIn[i] : k1.mValues[i];
        out[i] = u * u * u * k0.mValues[i] + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * k1.mValues[i];
    }
    return out;
}

} // namespace

bool AnimationManager::ApplyCurrentFrame()
{
    QMutexLocker lock(&mMutex);
    bool changed = false;
    for (auto it = mKeyframes.begin(); it != mKeyframes.end(); ++it) {
        if (it->isEmpty())
            continue;
        std::vector<float> const v = curve_values(*it, mCurrentFrame);
        if (v.empty())
            continue;
        Parameter* const parameter = it.key();
        if (auto const f = dynamic_cast<ParameterFloat*>(parameter)) {
            float const before = f->mValue;
            f->SetOutputValue(v[0]);
            changed = changed || f->mValue != before;
        } else if (auto const i = dynamic_cast<ParameterInt*>(parameter)) {
            int const before = i->mValue;
            i->SetOutputValue(int(std::lround(v[0])));
            changed = changed || i->mValue != before;
        } else if (auto const p = dynamic_cast<ParameterCoord2f*>(parameter)) {
            if (v.size() < 2)
                continue;
            Coord2d<float> const value(v[0], v[1]);
            if (p->mValue != value) {
                p->mValue = value;
                p->OnChange();
                changed = true;
            }
        }
    }
    return changed;
}

bool AnimationManager::DiffersAtFrame(int frame) const
{
    QMutexLocker lock(&mMutex);
    for (auto it = mKeyframes.constBegin(); it != mKeyframes.constEnd(); ++it) {
        if (it->isEmpty())
            continue;
        std::vector<float> const v = curve_values(*it, frame);
        if (v.empty())
            continue;
        Parameter* const parameter = it.key();
        if (auto const f = dynamic_cast<ParameterFloat const*>(parameter)) {
            if (f->mValue != v[0])
                return true;
        } else if (auto const i = dynamic_cast<ParameterInt const*>(parameter)) {
            if (i->mValue != int(std::lround(v[0])))
                return true;
        } else if (auto const p = dynamic_cast<ParameterCoord2f const*>(parameter)) {
            if (v.size() >= 2 && (p->mValue.x != v[0] || p->mValue.y != v[1]))
                return true;
        }
    }
    return false;
}

int AnimationManager::GetFirstKeyframeFrame(int frame) const
{
    QMutexLocker lock(&mMutex);
    int const from = frame == -1 ? mMinFrame : frame;
    bool any = false;
    int earliest = 0;
    for (KeyframeMap const& map : mKeyframes) {
        if (map.isEmpty())
            continue;
        earliest = any ? std::min(earliest, map.firstKey()) : map.firstKey();
        any = true;
    }
    return any ? std::max(from, earliest) : 0;
}

int AnimationManager::GetLastKeyframeFrame() const
{
    QMutexLocker lock(&mMutex);
    bool any = false;
    int latest = 0;
    for (KeyframeMap const& map : mKeyframes) {
        if (map.isEmpty())
            continue;
        latest = any ? std::max(latest, map.lastKey()) : map.lastKey();
        any = true;
    }
    return any ? std::min(latest, mMaxFrame) : 0;
}

int AnimationManager::GetFirstRenderFrame() const
{
    QMutexLocker lock(&mMutex);
    int result = 0;
    for (KeyframeMap const& map : mKeyframes) {
        if (map.isEmpty())
            continue;
        int candidate = 0;
        if (map.size() == 1) {
            candidate = map.firstKey();
        } else {
            auto const at = map.lowerBound(mCurrentFrame);
            if (at == map.constEnd()) {
                candidate = map.lastKey();
            } else if (at == map.constBegin()) {
                candidate = at.key();
            } else {
                // Between two keyframes the render starts where it stands.
                result = mCurrentFrame;
                continue;
            }
        }
        if (candidate < mMinFrame || candidate > mMaxFrame)
            continue;
        result = result == 0 ? candidate : std::min(result, candidate);
    }
    return result;
}

bool AnimationManager::HasFramesToRender() const
{
    QMutexLocker lock(&mMutex);
    if (mCurrentFrame > GetLastKeyframeFrame())
        return false;
    for (KeyframeMap const& map : mKeyframes) {
        for (auto it = map.lowerBound(mMinFrame); it != map.constEnd(); ++it) {
            if (it.key() <= mMaxFrame || it != map.constBegin())
                return true;
        }
    }
    return false;
}

int AnimationManager::GetNextKeyframeFrame(Parameter* parameter) const
{
    QMutexLocker lock(&mMutex);
    KeyframeMap const map = mKeyframes.value(parameter);
    auto const after = map.upperBound(mCurrentFrame);
    if (after != map.constEnd() && after.key() >= mMinFrame && after.key() <= mMaxFrame)
        return after.key();
    auto const first = map.lowerBound(mMinFrame);
    if (first != map.constEnd() && first.key() <= mMaxFrame)
        return first.key();
    return mCurrentFrame;
}

int AnimationManager::GetPrevKeyframeFrame(Parameter* parameter) const
{
    QMutexLocker lock(&mMutex);
    KeyframeMap const map = mKeyframes.value(parameter);
    auto const at = map.lowerBound(mCurrentFrame);
    if (at != map.constBegin()) {
        int const before = std::prev(at).key();
        if (before >= mMinFrame && before <= mMaxFrame)
            return before;
    }
    auto const last = map.upperBound(mMaxFrame);
    if (last != map.constBegin() && std::prev(last).key() >= mMinFrame)
        return std::prev(last).key();
    return mCurrentFrame;
}

int AnimationManager::ClampToKeyframes(int frame) const
{
    int const last = GetLastKeyframeFrame();
    if (frame > last)
        return last;
    return std::max(frame, GetFirstKeyframeFrame(-1));
}

bool AnimationManager::IsFrameCached(int frame) const
{
    return mFrameCache.IsFrameValid(ClampToKeyframes(frame == -1 ? mCurrentFrame : frame));
}

QImage AnimationManager::GetCurrentFrameImage() const
{
    return mFrameCache.GetFrame(ClampToKeyframes(mCurrentFrame));
}

void AnimationManager::InvalidateCurrentFrame()
{
    mFrameCache.RemoveFrames(mCurrentFrame, 1);
}
