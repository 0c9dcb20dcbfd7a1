// One sun (wrapped Lambert, so the shadow side is not flat black), ambient, the shared fog curve (FogVisibility).
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;

uniform sampler2D _BaseMap;
uniform vec3 u_CameraPosition;
uniform vec3 u_SunDirection;
uniform vec3 u_SunColor;
uniform vec3 u_Ambient;
uniform vec4 u_FogColor;
uniform float u_FogDensity;

out vec4 o_Color;

void main() {
    vec4 albedo = texture(_BaseMap, v_UV) * v_Color;
    vec3 n = normalize(v_Normal);
    float wrap = max((dot(n, -u_SunDirection) + 0.25) / 1.25, 0.0);
    vec3 lit = albedo.rgb * (u_Ambient + u_SunColor * wrap);
    float visible = FogVisibility(length(v_WorldPosition - u_CameraPosition), u_FogDensity);
    o_Color = vec4(mix(u_FogColor.rgb, lit, visible), albedo.a);
}
