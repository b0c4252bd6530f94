in vec3 vEyePos;
in vec3 vNormal;
flat in vec3 vAmbient;
flat in vec3 vDiffuse;
flat in vec4 vSpecular;

out vec4 fragColor;

void main() {
    fragColor = vec4(Shade(normalize(vNormal), vEyePos, vAmbient, vDiffuse, vSpecular.rgb, vSpecular.a), 1.0);
}
