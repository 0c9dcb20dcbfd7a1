// A paint splash on a flat quad: a blot with a wavy rim and a few droplets around it, cut out of
// the quad in the shader so no splash texture is needed. _Seed varies the shape per material; the
// per-instance spin and scale vary it per decal. Lit like the ground it lies on.
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;

uniform sampler2D _BaseMap;
uniform float _Seed;
uniform vec3 u_CameraPosition;
uniform vec3 u_SunDirection;
uniform vec3 u_SunColor;
uniform vec3 u_Ambient;
uniform vec4 u_FogColor;
uniform float u_FogDensity;

out vec4 o_Color;

float Droplet(vec2 p, float angle, float dist, float size) {
    vec2 c = dist * vec2(cos(angle), sin(angle));
    return 1.0 - smoothstep(size * 0.8, size, length(p - c));
}

void main() {
    vec2 p = v_UV * 2.0 - 1.0;
    float r = length(p);
    float a = atan(p.y, p.x);
    float rim = 0.52 + 0.10 * sin(5.0 * a + _Seed * 3.1) + 0.06 * sin(9.0 * a + _Seed * 7.3) +
                0.035 * sin(17.0 * a + _Seed * 1.7);
    float blot = 1.0 - smoothstep(rim - 0.04, rim, r);
    float drops = 0.0;
    for (int i = 0; i < 6; ++i) {
        float fi = float(i);
        float angle = fi * 1.047 + _Seed * (1.3 + 0.4 * fi);
        float dist = 0.70 + 0.18 * fract(sin(fi * 12.9898 + _Seed * 78.233) * 43758.5453);
        float size = 0.05 + 0.05 * fract(sin(fi * 4.1414 + _Seed * 17.17) * 9631.77);
        drops = max(drops, Droplet(p, angle, dist, size));
    }
    float alpha = max(blot, drops);
    if (alpha <= 0.01) discard;
    vec4 albedo = texture(_BaseMap, v_UV) * v_Color;
    // Paint pools darker towards the middle.
    albedo.rgb *= 0.8 + 0.25 * smoothstep(0.0, rim, r);
    vec3 n = normalize(v_Normal);
    float wrap = max((dot(n, -u_SunDirection) + 0.25) / 1.25, 0.0);
    vec3 lit = albedo.rgb * (u_Ambient + u_SunColor * wrap);
    float visible = FogVisibility(length(v_WorldPosition - u_CameraPosition), u_FogDensity);
    o_Color = vec4(mix(u_FogColor.rgb, lit, visible), albedo.a * alpha);
}
