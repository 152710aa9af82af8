/* The resource id of the class manifest that a DLL serving the cash changer control's class
   without the registry carries (resource type RT_MANIFEST, 24). Included by the resource script
   and by the code that makes an activation context from it. The system gives the ids 1 to 16 of
   RT_MANIFEST meanings of their own (1 a program's manifest, 2 the one the loader applies to a
   DLL as it loads it), so the class manifest uses one above them, that nothing reads but us. */
#ifndef DEVKIT_CLASS_CONTEXT_INCLUDE_CLASS_MANIFEST_ID_H_
#define DEVKIT_CLASS_CONTEXT_INCLUDE_CLASS_MANIFEST_ID_H_

#define TORVANE_CLASS_MANIFEST_ID 100

#endif /* DEVKIT_CLASS_CONTEXT_INCLUDE_CLASS_MANIFEST_ID_H_ */
