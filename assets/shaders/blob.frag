// A soft dark disc: full strength in the middle, gone at the rim; fades with fog.
in vec3 v_WorldPosition;
in vec2 v_UV;
in vec4 v_Color;

uniform vec3 u_CameraPosition;
uniform float u_FogDensity;

out vec4 o_Color;

void main() {
    float r = length(v_UV * 2.0 - 1.0);
    float disc = 1.0 - smoothstep(0.35, 1.0, r);
    float visible = FogVisibility(length(v_WorldPosition - u_CameraPosition), u_FogDensity);
    o_Color = vec4(v_Color.rgb, v_Color.a * disc * visible);
}
