#version 330 core
in vec2 vUv;
uniform float uIntensity;
out vec4 fragColor;
void main() {
    // An ellipse that follows the screen: 1 at the middle of each edge,
    // 1.41 in the corners.
    float d = length((vUv - 0.5) * 2.0);
    float edge = smoothstep(0.45, 1.45, d);
    fragColor = vec4(0.0, 0.0, 0.0, clamp(uIntensity, 0.0, 1.0) * 0.92 * edge);
}
