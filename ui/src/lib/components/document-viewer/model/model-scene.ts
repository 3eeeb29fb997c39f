// The 3D scene of one building model: the IFC file is converted to the model library's own
// format by the IFC parser (wasm) and drawn with WebGL in the given element. Loaded only when a
// model is opened: this module and the libraries it pulls in are large.
import * as OBC from '@thatopen/components';
import * as THREE from 'three';
import { FRAGMENTS_WORKER, WEB_IFC_FOLDER } from './model-files';

export interface ModelScene {
	/** Frees the renderer, the worker and the parser; the element is left empty. */
	dispose(): void;
}

/** Reads the model's bytes and draws them in `container`; rejects with the reason it could not. */
export async function openModelScene(container: HTMLElement, bytes: Uint8Array, name: string, signal: AbortSignal): Promise<ModelScene> {
	const components = new OBC.Components();
	let disposed = false;
	const dispose = () => {
		if (disposed) return;
		disposed = true;
		components.dispose();
		container.replaceChildren();
	};
	try {
		const world = components.get(OBC.Worlds).create<OBC.SimpleScene, OBC.SimpleCamera, OBC.SimpleRenderer>();
		world.scene = new OBC.SimpleScene(components);
		world.scene.setup();
		world.scene.three.background = new THREE.Color(0xf5f5f5);
		world.renderer = new OBC.SimpleRenderer(components, container);
		// The renderer lays its maker's mark over the corner of the view; this viewer shows the
		// user's model and nothing else.
		world.renderer.showLogo = false;
		world.renderer.logo?.remove();
		world.camera = new OBC.SimpleCamera(components);
		components.init();

		const fragments = components.get(OBC.FragmentsManager);
		fragments.init(FRAGMENTS_WORKER);
		// The worker builds only what the camera sees: tell it when the camera stops.
		world.camera.controls.addEventListener('rest', () => void fragments.core.update(true));

		const loader = components.get(OBC.IfcLoader);
		await loader.setup({ autoSetWasm: false, wasm: { path: WEB_IFC_FOLDER, absolute: true } });
		if (signal.aborted) throw new DOMException('closed', 'AbortError');
		const model = await loader.load(bytes, true, name);
		if (signal.aborted) throw new DOMException('closed', 'AbortError');
		model.useCamera(world.camera.three);
		world.scene.three.add(model.object);
		await fragments.core.update(true);
		const box = model.box;
		if (box.isEmpty()) throw new Error('The model has no geometry to show');
		const sphere = box.getBoundingSphere(new THREE.Sphere());
		await world.camera.controls.fitToSphere(sphere, false);
		await fragments.core.update(true);
		return { dispose };
	} catch (error) {
		dispose();
		throw error;
	}
}
