#version 330 core
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    // A touch of gamma makes thin stems read as solid as they look on paper.
    float coverage = pow(texture(uAtlas, vUv).r, 0.8);
    fragColor = vec4(uColor.rgb, uColor.a * coverage);
}
