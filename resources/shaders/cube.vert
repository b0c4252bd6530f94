layout(location = 0) in vec3 aPosition;  // unit cube, -0.5 to 0.5
layout(location = 6) in vec3 aNormal;
layout(location = 1) in vec3 iCenter;
layout(location = 2) in vec3 iScale;
layout(location = 3) in vec4 iAmbient;
layout(location = 4) in vec3 iDiffuse;
layout(location = 5) in vec4 iSpecular;

uniform mat4 uModelView;
uniform mat4 uProjection;

out vec3 vEyePos;
out vec3 vNormal;
flat out vec3 vAmbient;
flat out vec3 vDiffuse;
flat out vec4 vSpecular;

void main() {
    vec4 eye = uModelView * vec4(iCenter + aPosition * iScale, 1.0);
    vEyePos = eye.xyz;
    vNormal = mat3(uModelView) * aNormal;
    vAmbient = iAmbient.rgb;
    vDiffuse = iDiffuse;
    vSpecular = iSpecular;
    gl_Position = uProjection * eye;
}
