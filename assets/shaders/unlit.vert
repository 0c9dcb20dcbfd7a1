// Unlit meshes and camera-facing quads (particles): colour x base map, fogged.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Model0;
layout(location = 4) in vec4 a_Model1;
layout(location = 5) in vec4 a_Model2;
layout(location = 6) in vec4 a_Model3;
layout(location = 7) in vec4 a_Color;

uniform mat4 u_ViewProjection;

#ifdef SKINNED
// Bodies: each vertex hangs on one bone of its body's palette (a_Bone < 0: the body's root).
// The frame's palette is one texture, four texels (matrix columns) per bone, 256 bones a row.
layout(location = 8) in float a_Bone;
layout(location = 9) in float a_BoneBase; // per instance: the body's first bone
uniform highp sampler2D u_Bones;

mat4 BoneMatrix(int i) {
    ivec2 at = ivec2((i % 256) * 4, i / 256);
    return mat4(texelFetch(u_Bones, at, 0), texelFetch(u_Bones, at + ivec2(1, 0), 0),
                texelFetch(u_Bones, at + ivec2(2, 0), 0), texelFetch(u_Bones, at + ivec2(3, 0), 0));
}
#endif

out vec3 v_WorldPosition;
out vec2 v_UV;
out vec4 v_Color;

void main() {
    mat4 model = mat4(a_Model0, a_Model1, a_Model2, a_Model3);
#ifdef SKINNED
    if (a_Bone >= 0.0) model = model * BoneMatrix(int(a_BoneBase + a_Bone + 0.5));
#endif
    vec4 world = model * vec4(a_Position, 1.0);
    v_WorldPosition = world.xyz;
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProjection * world;
}
