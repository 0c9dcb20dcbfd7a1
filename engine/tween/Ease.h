#pragma once

namespace engine {

// Shapes of a tween over its normalised time. OutQuad is the default.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    InElastic, OutElastic,
};

// t in [0, 1] -> eased value; 0 -> 0 and 1 -> 1 for every ease.
float EvaluateEase(Ease ease, float t);

}  // namespace engine
