in vec3 v_WorldPosition;
in vec2 v_UV;
in vec4 v_Color;

uniform sampler2D _BaseMap;
uniform vec3 u_CameraPosition;
uniform vec4 u_FogColor;
uniform float u_FogDensity;

out vec4 o_Color;

void main() {
    vec4 c = texture(_BaseMap, v_UV) * v_Color;
    float visible = FogVisibility(length(v_WorldPosition - u_CameraPosition), u_FogDensity);
    o_Color = vec4(mix(u_FogColor.rgb, c.rgb, visible), c.a);
}
