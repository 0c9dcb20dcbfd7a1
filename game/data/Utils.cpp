/*
 * Resolves each shader property name to its id during static initialization, for reuse afterwards.
 */
#include "game/data/Utils.h"

#include "engine/render/Shader.h"

namespace rookmarch::util {

const int Utils::SHADER_COLOR = engine::Shader::PropertyToID("_BaseColor");
const int Utils::SHADER_BASE_MAP = engine::Shader::PropertyToID("_BaseMap");

}  // namespace rookmarch::util
